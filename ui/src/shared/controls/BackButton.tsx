import { ArrowLeft } from "lucide-react";
import { Button } from "./Button";

/** The back arrow at the start of a page or card header. */
export function BackButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <Button variant="ghost" size="icon" aria-label={label} onClick={onClick}>
      <ArrowLeft className="h-5 w-5" />
    </Button>
  );
}
