import { ShieldCheck, Zap } from "lucide-react";
import { Background, PulsingDots } from "../shared/Background";
import { Button, Card, CardContent } from "../shared/controls";
import type { HomeScreenName } from "../shared/screenProps";

export interface WelcomeScreenProps {
  setCurrentScreen: (screen: HomeScreenName) => void;
}

export default function WelcomeScreen({ setCurrentScreen }: WelcomeScreenProps) {
  return (
    <Background>
      <div className="flex min-h-screen items-center justify-center p-4">
        <Card className="w-full max-w-md">
          <CardContent className="flex flex-col items-center p-8 text-center">
            <img src="/logo.png" alt="Process Monitor Logo" className="h-20 w-20" />
            <h1 className="mt-4 bg-gradient-to-r from-purple-300 to-fuchsia-300 bg-clip-text text-4xl font-bold text-transparent">
              Quorel
            </h1>
            <p className="mt-3 text-purple-200">
              Next-gen AI built for real-time session visibility and integrity
            </p>
            <div className="mt-8 flex w-full flex-col gap-3">
              <Button size="lg" className="w-full" onClick={() => setCurrentScreen("signin")}>
                Sign In
              </Button>
              <Button
                size="lg"
                variant="outline"
                className="w-full"
                onClick={() => setCurrentScreen("signup")}
              >
                Sign Up
              </Button>
            </div>
            <div className="mt-8 flex flex-col gap-2 text-sm text-purple-200">
              <p className="flex items-center justify-center gap-2">
                <Zap className="h-4 w-4 text-amber-400" />
                Blazing-fast process monitoring
              </p>
              <p className="flex items-center justify-center gap-2">
                <ShieldCheck className="h-4 w-4 text-purple-300" />
                Smart. Secure. Super fast.
              </p>
            </div>
            <PulsingDots />
          </CardContent>
        </Card>
      </div>
    </Background>
  );
}
