import type { ButtonHTMLAttributes } from "react";
import { cn } from "./classNames";

export type ButtonVariant = "default" | "destructive" | "outline" | "secondary" | "ghost" | "link";
export type ButtonSize = "default" | "sm" | "lg" | "icon";

const variants: Record<ButtonVariant, string> = {
  default: "bg-purple-600 text-white shadow hover:bg-purple-500",
  destructive: "bg-red-600 text-white shadow hover:bg-red-500",
  outline: "border border-purple-400/50 bg-transparent text-purple-100 hover:bg-purple-500/20",
  secondary: "bg-indigo-800/70 text-purple-100 hover:bg-indigo-700/70",
  ghost: "bg-transparent text-purple-100 hover:bg-purple-500/20",
  link: "bg-transparent text-purple-300 underline-offset-4 hover:underline",
};

const sizes: Record<ButtonSize, string> = {
  default: "h-10 px-4 py-2",
  sm: "h-9 rounded-md px-3",
  lg: "h-11 rounded-md px-8 text-base",
  icon: "h-10 w-10",
};

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
}

export function Button({
  variant = "default",
  size = "default",
  className,
  type,
  ...rest
}: ButtonProps) {
  return (
    <button
      // A plain button unless asked: buttons inside forms must not submit by accident.
      type={type ?? "button"}
      className={cn(
        "inline-flex items-center justify-center gap-2 whitespace-nowrap rounded-md text-sm font-medium transition-colors",
        "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-purple-400 disabled:pointer-events-none disabled:opacity-50",
        variants[variant],
        sizes[size],
        className,
      )}
      {...rest}
    />
  );
}
