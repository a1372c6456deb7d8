import { BrowserRouter } from "react-router";
import { auth } from "./shell/cloud";
import { LoadingScreen } from "./shell/LoadingScreen";
import { RouteSwitch } from "./shell/routes";
import { SCREENS } from "./shell/screens";
import { useSignedInUser } from "./shell/useSignedInUser";

export default function App() {
  const { user, loading } = useSignedInUser(auth);
  // No route is evaluated before the first report, so no guard redirects too early.
  if (loading) return <LoadingScreen />;
  return (
    <BrowserRouter>
      <RouteSwitch user={user} screens={SCREENS} />
    </BrowserRouter>
  );
}
