// A password field with an eye button inside its right edge that shows or hides the text.
import type { KeyboardEvent } from "react";
import { Eye, EyeOff } from "lucide-react";
import { Input } from "./Input";

interface PasswordInputProps {
  id: string;
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  disabled: boolean;
  shown: boolean;
  onToggle: () => void;
  autoComplete?: string;
  /** Account forms need a value; session forms check the field themselves. */
  required?: boolean;
  onKeyDown?: (e: KeyboardEvent<HTMLInputElement>) => void;
}

export function PasswordInput({
  id,
  value,
  onChange,
  placeholder,
  disabled,
  shown,
  onToggle,
  autoComplete,
  required = false,
  onKeyDown,
}: PasswordInputProps) {
  return (
    <div className="relative">
      <Input
        id={id}
        type={shown ? "text" : "password"}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={onKeyDown}
        placeholder={placeholder}
        required={required}
        disabled={disabled}
        autoComplete={autoComplete}
        className="pr-10"
      />
      <button
        type="button"
        onClick={onToggle}
        disabled={disabled}
        aria-label={shown ? "Hide password" : "Show password"}
        className="absolute inset-y-0 right-0 flex items-center px-3 text-purple-300 hover:text-purple-100 disabled:opacity-50"
      >
        {shown ? <EyeOff className="h-4 w-4" /> : <Eye className="h-4 w-4" />}
      </button>
    </div>
  );
}
