import type { ReactNode } from "react";
import { BackButton } from "./BackButton";

/** A page's heading with the back arrow before it and a line under it. */
export function PageHeader(props: {
  title: ReactNode;
  subtitle: ReactNode;
  subtitleTestId?: string;
  backLabel: string;
  onBack: () => void;
}) {
  return (
    <div className="mb-8 flex items-center gap-4">
      <BackButton label={props.backLabel} onClick={props.onBack} />
      <div>
        <h1 className="text-3xl font-bold">{props.title}</h1>
        <p className="text-purple-200/80" data-testid={props.subtitleTestId}>
          {props.subtitle}
        </p>
      </div>
    </div>
  );
}
