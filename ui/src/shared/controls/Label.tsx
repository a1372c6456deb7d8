import type { LabelHTMLAttributes } from "react";
import { cn } from "./classNames";

export function Label({ className, ...rest }: LabelHTMLAttributes<HTMLLabelElement>) {
  return (
    <label
      className={cn("text-sm font-medium leading-none text-purple-100", className)}
      {...rest}
    />
  );
}
