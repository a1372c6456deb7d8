import type { HTMLAttributes } from "react";
import { cn } from "./classNames";

export type AlertVariant = "default" | "destructive";

const variants: Record<AlertVariant, string> = {
  default: "border-purple-400/30 bg-white/5 text-purple-50",
  destructive: "border-red-500/50 bg-red-500/10 text-red-200",
};

export interface AlertProps extends HTMLAttributes<HTMLDivElement> {
  variant?: AlertVariant;
}

export function Alert({ variant = "default", className, ...rest }: AlertProps) {
  return (
    <div
      role="alert"
      className={cn("relative w-full rounded-lg border p-4 text-sm", variants[variant], className)}
      {...rest}
    />
  );
}

export function AlertTitle({ className, ...rest }: HTMLAttributes<HTMLHeadingElement>) {
  return <h5 className={cn("mb-1 font-medium leading-none tracking-tight", className)} {...rest} />;
}

export function AlertDescription({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn("text-sm leading-relaxed", className)} {...rest} />;
}
