import type { ReactNode } from "react";
import { AlertTriangle } from "lucide-react";
import { Background } from "../shared/Background";
import { Button, Card, CardContent } from "../shared/controls";

/** The "Session Error" card: the error, then whatever the page adds below it (lines, buttons). */
export function SessionErrorCard({
  error,
  className,
  children,
}: {
  error: string;
  className?: string;
  children: ReactNode;
}) {
  return (
    <Card className={className} data-testid="session-error">
      <CardContent className="flex flex-col items-center gap-3 pt-6 text-center">
        <AlertTriangle className="h-12 w-12 text-red-400" />
        <h2 className="text-xl font-semibold">Session Error</h2>
        <p className="text-purple-200" data-testid="session-error-text">
          {error}
        </p>
        {children}
      </CardContent>
    </Card>
  );
}

/** What a session monitor shows instead of itself when the session cannot be shown. */
export function SessionErrorPage({ error, onBack }: { error: string; onBack: () => void }) {
  return (
    <Background>
      <div className="flex min-h-screen items-center justify-center px-4">
        <SessionErrorCard error={error} className="w-full max-w-md">
          <Button onClick={onBack}>Back to Dashboard</Button>
        </SessionErrorCard>
      </div>
    </Background>
  );
}
