import type { InputHTMLAttributes } from "react";
import { cn } from "./classNames";

export function Input({ className, type, ...rest }: InputHTMLAttributes<HTMLInputElement>) {
  return (
    <input
      type={type}
      className={cn(
        "flex h-10 w-full rounded-md border border-purple-400/30 bg-white/5 px-3 py-2 text-sm text-purple-50",
        "placeholder:text-purple-300/60 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-purple-400",
        "disabled:cursor-not-allowed disabled:opacity-50",
        className,
      )}
      {...rest}
    />
  );
}
