import { Background } from "../shared/Background";

export function LoadingScreen() {
  return (
    <Background>
      <div className="flex min-h-screen flex-col items-center justify-center gap-4">
        <div className="h-12 w-12 animate-spin rounded-full border-4 border-purple-400/30 border-t-purple-400" />
        <p className="text-lg text-purple-200">Loading...</p>
      </div>
    </Background>
  );
}
