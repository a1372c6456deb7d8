import { memo } from "react";
import { Search } from "lucide-react";
import { Input } from "../shared/controls";
import type { ProcessViewVariant } from "./processViewVariant";

const ICON: Record<ProcessViewVariant, string> = {
  live: "absolute left-3 top-3 h-4 w-4 text-purple-300",
  video: "absolute left-3 top-3 h-4 w-4 text-purple-300",
  local: "pointer-events-none absolute left-3 top-3 h-4 w-4 text-purple-300",
};

/**
 * The search field over the process lists. Memoised: the monitors render every second for their
 * countdown, and each render of a field rewrites its attributes, which makes the engine
 * restyle the screen.
 */
export const SearchBox = memo(function SearchBox(props: {
  variant: ProcessViewVariant;
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
}) {
  return (
    <div className="relative">
      <Search className={ICON[props.variant]} />
      <Input
        className="pl-9"
        placeholder={props.placeholder}
        value={props.value}
        onChange={(e) => props.onChange(e.target.value)}
      />
    </div>
  );
});
