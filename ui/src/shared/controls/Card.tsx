import type { HTMLAttributes } from "react";
import { cn } from "./classNames";

type DivProps = HTMLAttributes<HTMLDivElement>;

// A translucent fill without a backdrop blur: a blurred backdrop is filtered again on every frame
// that changes anything inside the card (a monitor's countdown, a new report), and a window without
// GPU acceleration pays for that in software, every second.
export function Card({ className, ...rest }: DivProps) {
  return (
    <div
      className={cn(
        "rounded-xl border border-purple-400/20 bg-white/10 text-purple-50 shadow-2xl",
        className,
      )}
      {...rest}
    />
  );
}

export function CardHeader({ className, ...rest }: DivProps) {
  return <div className={cn("flex flex-col space-y-1.5 p-6", className)} {...rest} />;
}

export function CardTitle({ className, ...rest }: HTMLAttributes<HTMLHeadingElement>) {
  return (
    <h3 className={cn("text-2xl font-semibold leading-none tracking-tight", className)} {...rest} />
  );
}

export function CardDescription({ className, ...rest }: HTMLAttributes<HTMLParagraphElement>) {
  return <p className={cn("text-sm text-purple-200/80", className)} {...rest} />;
}

export function CardContent({ className, ...rest }: DivProps) {
  return <div className={cn("p-6 pt-0", className)} {...rest} />;
}

export function CardFooter({ className, ...rest }: DivProps) {
  return <div className={cn("flex items-center p-6 pt-0", className)} {...rest} />;
}
