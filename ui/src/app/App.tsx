import { BrowserRouter } from "react-router";
import { auth } from "../shared/cloud";
import { LoadingScreen } from "./LoadingScreen";
import { RouteSwitch } from "./routes";
import { SCREENS } from "./screens";
import { useSignedInUser } from "./useSignedInUser";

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
