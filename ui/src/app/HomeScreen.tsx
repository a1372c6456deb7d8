// Routes "/" and "/dashboard": the account screens while nobody is signed in, the dashboard after.
import { useEffect, useState } from "react";
import { signOut } from "firebase/auth";
import { auth } from "../shared/cloud";
import type { HomeScreenName } from "../shared/screenProps";
import type { SignedInUser } from "../shared/user";
import WelcomeScreen from "../accounts/WelcomeScreen";
import SignInScreen from "../accounts/SignInScreen";
import SignUpScreen from "../accounts/SignUpScreen";
import DashboardScreen from "../dashboard/DashboardScreen";

export function HomeScreen({ user }: { user: SignedInUser | null }) {
  const [currentScreen, setCurrentScreen] = useState<HomeScreenName>(
    user ? "dashboard" : "welcome",
  );

  // Follows the sign-in gate: a verified sign-in reaches the dashboard, a sign-out the welcome.
  useEffect(() => {
    setCurrentScreen(user ? "dashboard" : "welcome");
  }, [user]);

  const handleSignOut = () => {
    signOut(auth).then(
      () => setCurrentScreen("welcome"),
      (error: unknown) => console.error("Sign out error:", error),
    );
  };

  switch (currentScreen) {
    case "signin":
      return (
        <SignInScreen
          onBack={() => setCurrentScreen("welcome")}
          onSwitchToSignUp={() => setCurrentScreen("signup")}
        />
      );
    case "signup":
      return (
        <SignUpScreen
          onBack={() => setCurrentScreen("welcome")}
          onSwitchToSignIn={() => setCurrentScreen("signin")}
        />
      );
    case "dashboard":
      // The dashboard needs a user; until the gate reports one the welcome screen stands in.
      if (user)
        return (
          <DashboardScreen
            user={user}
            onSignOut={handleSignOut}
            setCurrentScreen={setCurrentScreen}
          />
        );
      return <WelcomeScreen setCurrentScreen={setCurrentScreen} />;
    default:
      return <WelcomeScreen setCurrentScreen={setCurrentScreen} />;
  }
}
