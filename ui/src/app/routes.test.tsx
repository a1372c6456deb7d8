import { act, cleanup, render, screen } from "@testing-library/react";
import { MemoryRouter, useLocation, useNavigate } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RouteSwitch, type ScreenRenderers } from "./routes";
import { gateUser, type SignedInUser } from "../shared/user";

const verified = { uid: "u1", emailVerified: true } as unknown as SignedInUser;
const unverified = { uid: "u2", emailVerified: false } as unknown as SignedInUser;

// Each fake screen prints which screen it is, its session ID and whose user it got.
const screen_ = (name: string) => (args: { user: SignedInUser | null; sessionId?: string }) =>
  `${name}|${args.sessionId === undefined ? "-" : args.sessionId}|${args.user?.uid ?? "nobody"}`;

const SCREENS: ScreenRenderers = {
  home: screen_("home"),
  createSession: screen_("createSession"),
  joinSession: screen_("joinSession"),
  waitingRoom: screen_("waitingRoom"),
  videoWaitingRoom: screen_("videoWaitingRoom"),
  liveMonitor: screen_("liveMonitor"),
  videoJoin: screen_("videoJoin"),
  localMonitor: screen_("localMonitor"),
  aiSession: screen_("aiSession"),
  createVideoSession: screen_("createVideoSession"),
  videoSessionMonitor: screen_("videoSessionMonitor"),
};

function Probe() {
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <>
      <span data-testid="path">{location.pathname}</span>
      <button onClick={() => navigate(-1)}>back</button>
    </>
  );
}

function renderAt(entries: string[], user: SignedInUser | null) {
  const tree = (u: SignedInUser | null) => (
    <MemoryRouter initialEntries={entries} initialIndex={entries.length - 1}>
      <Probe />
      <main data-testid="screen">
        <RouteSwitch user={u} screens={SCREENS} />
      </main>
    </MemoryRouter>
  );
  const view = render(tree(user));
  return {
    shown: () => screen.getByTestId("screen").textContent,
    path: () => screen.getByTestId("path").textContent,
    back: () => act(() => screen.getByText("back").click()),
    setUser: (u: SignedInUser | null) => view.rerender(tree(u)),
  };
}

afterEach(cleanup);

describe("route table", () => {
  it.each([
    ["/", "home|-|u1"],
    ["/dashboard", "home|-|u1"],
    ["/DashBoard/", "home|-|u1"],
    ["/create-session", "createSession|-|u1"],
    ["/join-session/", "joinSession|-|u1"],
    ["/session-waiting/S1", "waitingRoom|S1|u1"],
    ["/video-session-waiting/V1", "videoWaitingRoom|V1|u1"],
    ["/video-session-waiting", "videoWaitingRoom|-|u1"],
    ["/monitor/AbC123", "liveMonitor|AbC123|u1"],
    ["/MONITOR/AbC123/", "liveMonitor|AbC123|u1"],
    ["/monitor/a%20b%3Fc%23d", "liveMonitor|a b?c#d|u1"],
    ["/monitor/a%2Fb", "liveMonitor|a/b|u1"],
    ["/monitor", "localMonitor|-|u1"],
    ["/monitor/", "localMonitor|-|u1"],
    ["/MONITOR/", "localMonitor|-|u1"],
    ["/video-join", "videoJoin|-|u1"],
    ["/ai-session", "aiSession|-|u1"],
    ["/create-video-session", "createVideoSession|-|u1"],
    ["/video-session-monitor/R%C3%A9", "videoSessionMonitor|Ré|u1"],
  ])("%s shows %s to a signed-in user", (path, expected) => {
    const view = renderAt([path], verified);
    expect(view.shown()).toBe(expected);
    expect(view.path()).toBe(path);
  });

  it.each([
    "/dashboard/x",
    "/nowhere",
    "/monitor/a/b",
    "/session-waiting",
    "/video-session-monitor",
  ])("%s renders nothing", (path) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const view = renderAt([path], verified);
    expect(view.shown()).toBe("");
    expect(view.path()).toBe(path);
  });

  it.each([
    ["/", "home|-|nobody"],
    ["/dashboard", "home|-|nobody"],
  ])("%s is open without a user: %s", (path, expected) => {
    expect(renderAt([path], null).shown()).toBe(expected);
  });
});

describe("guard", () => {
  it.each([
    "/create-session",
    "/monitor/XYZ",
    "/Monitor/",
    "/video-session-waiting",
    "/ai-session",
  ])("%s without a user lands on / and going back skips the guarded path", (path) => {
    const view = renderAt(["/start", path], null);
    expect(view.path()).toBe("/");
    expect(view.shown()).toBe("home|-|nobody");
    view.back();
    expect(view.path()).toBe("/start");
  });

  it("redirects as soon as the user is gone while a guarded screen is shown", () => {
    const view = renderAt(["/monitor/XYZ"], verified);
    expect(view.shown()).toBe("liveMonitor|XYZ|u1");
    view.setUser(null);
    expect(view.path()).toBe("/");
    expect(view.shown()).toBe("home|-|nobody");
  });
});

describe("sign-in gate", () => {
  it.each([
    ["no account", null, null],
    ["unverified account", unverified, null],
    ["verified account", verified, verified],
  ])("%s", (_name, account, expected) => {
    expect(gateUser(account)).toBe(expected);
  });
});
