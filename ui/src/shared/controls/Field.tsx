// A labelled form control: the label above whatever control it names.
import type { ReactNode } from "react";
import { Label } from "./Label";

export function Field({
  id,
  label,
  children,
}: {
  id: string;
  label: ReactNode;
  children: ReactNode;
}) {
  return (
    <div className="space-y-2">
      <Label htmlFor={id}>{label}</Label>
      {children}
    </div>
  );
}
