import type { KeyboardEvent } from "react";
import { Button, Input } from "../shared/controls";

/** The input and button that add a custom suspicious application. */
export function CustomAppEntry(props: {
  value: string;
  onChange: (text: string) => void;
  onAdd: () => void;
  onKeyDown: (e: KeyboardEvent<HTMLInputElement>) => void;
  placeholder: string;
}) {
  return (
    <div className="flex gap-2">
      <Input
        placeholder={props.placeholder}
        value={props.value}
        onChange={(e) => props.onChange(e.target.value)}
        onKeyDown={props.onKeyDown}
      />
      <Button onClick={props.onAdd} disabled={props.value.trim() === ""}>
        Add
      </Button>
    </div>
  );
}
