import { Badge } from "../shared/controls";

/** The session's stored custom suspicious applications, as both parties see them. */
export function StoredCustomApps({ apps }: { apps: readonly string[] }) {
  return (
    <div
      className="rounded-lg border border-purple-400/20 bg-white/5 p-3"
      data-testid="stored-custom-apps"
    >
      <p className="mb-2 text-sm font-medium">Custom Suspicious Apps:</p>
      <div className="flex flex-wrap gap-2">
        {apps.map((app) => (
          <Badge key={app} variant="outline">
            {app}
          </Badge>
        ))}
      </div>
    </div>
  );
}
