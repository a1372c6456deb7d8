import type { ReactNode } from "react";
import { Loader2 } from "lucide-react";
import { Button, type ButtonProps } from "./Button";

export interface BusyButtonProps extends ButtonProps {
  /** While true the button is disabled and shows a spinner with `busyLabel` instead of its content. */
  busy: boolean;
  busyLabel: ReactNode;
}

/** A button whose action is running: spinner and busy text, no second press. */
export function BusyButton({ busy, busyLabel, disabled, children, ...rest }: BusyButtonProps) {
  return (
    <Button disabled={busy || disabled} {...rest}>
      {busy ? (
        <>
          <Loader2 className="h-4 w-4 animate-spin" />
          {busyLabel}
        </>
      ) : (
        children
      )}
    </Button>
  );
}
