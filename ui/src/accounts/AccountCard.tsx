// The frame the sign-in and sign-up screens share: background, centred card, back arrow, title.
import type { ReactNode } from "react";
import { Background, PulsingDots } from "../shared/Background";
import { BackButton, Card, CardContent, CardHeader, CardTitle } from "../shared/controls";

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
            <BackButton label="Back" onClick={onBack} />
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
