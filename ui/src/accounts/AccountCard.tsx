// The frame the sign-in and sign-up screens share: background, centred card, back arrow, title.
import type { ReactNode } from "react";
import { ArrowLeft } from "lucide-react";
import { Background, PulsingDots } from "../shared/Background";
import { Button, Card, CardContent, CardHeader, CardTitle } from "../shared/controls";

export function AccountCard({
  title,
  onBack,
  children,
}: {
  title: string;
  onBack: () => void;
  children: ReactNode;
}) {
  return (
    <Background>
      <div className="flex min-h-screen items-center justify-center p-4">
        <Card className="w-full max-w-md">
          <CardHeader className="flex-row items-center gap-3 space-y-0">
            <Button variant="ghost" size="icon" aria-label="Back" onClick={onBack}>
              <ArrowLeft className="h-5 w-5" />
            </Button>
            <CardTitle>{title}</CardTitle>
          </CardHeader>
          <CardContent>
            {children}
            <PulsingDots />
          </CardContent>
        </Card>
      </div>
    </Background>
  );
}
