import type { HTMLAttributes } from "react";
import { cn } from "./classNames";

export type BadgeVariant = "default" | "secondary" | "destructive" | "outline";

const variants: Record<BadgeVariant, string> = {
  default: "border-transparent bg-purple-600 text-white",
  secondary: "border-transparent bg-indigo-800/70 text-purple-100",
  destructive: "border-transparent bg-red-600 text-white",
  outline: "border-purple-400/50 text-purple-100",
};

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement> {
  variant?: BadgeVariant;
}

export function Badge({ variant = "default", className, ...rest }: BadgeProps) {
  return (
    <span
      className={cn(
        "inline-flex items-center rounded-full border px-2.5 py-0.5 text-xs font-semibold",
        variants[variant],
        className,
      )}
      {...rest}
    />
  );
}
