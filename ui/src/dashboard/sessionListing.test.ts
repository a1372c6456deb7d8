import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanUpExpiredSessions, loadSessionList } from "./sessionListing";
import type { SessionListStore } from "./sessionListStore";
import type { SessionRow } from "./sessionRows";

const NOW = new Date("2026-12-15T12:00:00.000Z");
const minutesAgo = (m: number) => new Date(NOW.getTime() - m * 60_000);

function fakeStore(
  listed: SessionRow[],
  expired: SessionRow[] = [],
  failDelete?: string,
): SessionListStore & { deleted: string[] } {
  const deleted: string[] = [];
  return {
    deleted,
    listUserSessions: vi.fn(async () => listed),
    listExpiredSessions: vi.fn(async () => expired),
    deleteSession: vi.fn(async (id: string) => {
      if (id === failDelete) throw new Error("permission denied");
      deleted.push(id);
    }),
    expireSession: vi.fn(async () => {}),
  };
}

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("list load", () => {
  it("keeps ended sessions for a day as evidence, deletes them after, keeps the rest in order", async () => {
    const store = fakeStore([
      { id: "a", status: "waiting", createdAt: minutesAgo(59) },
      { id: "b", status: "expired", createdAt: minutesAgo(10), expiredAt: minutesAgo(1) },
      { id: "c", status: "active", createdAt: minutesAgo(60) },
      { id: "d", status: "waiting" },
      { id: "e", status: "ended", createdAt: minutesAgo(5) },
      { id: "f", status: "expired", createdAt: minutesAgo(1510), expiredAt: minutesAgo(1500) },
      { id: "g", status: "waiting", createdAt: minutesAgo(25 * 60) },
    ]);
    const outcome = await loadSessionList("u1", store, () => NOW);
    expect(outcome).toEqual({
      ok: true,
      rows: ["a", "b", "c", "d", "e"].map((id) => expect.objectContaining({ id })),
    });
    expect(store.deleted.sort()).toEqual(["f", "g"]);
    expect(console.log).toHaveBeenCalledWith("🧹 Deleting expired session: f");
    expect(console.log).toHaveBeenCalledWith("📦 Sessions found:", 7);
  });

  it("a failed deletion fails the load with the service's message", async () => {
    const store = fakeStore([{ id: "x", status: "expired", expiredAt: minutesAgo(3000) }], [], "x");
    expect(await loadSessionList("u1", store, () => NOW)).toEqual({
      ok: false,
      message: "permission denied",
    });
    expect(console.error).toHaveBeenCalledWith(
      "🔥 Error fetching user sessions:",
      "permission denied",
    );
  });
});

describe("auto-clean-up", () => {
  it("deletes only expired sessions whose expiredAt is more than a calendar day old", async () => {
    const store = fakeStore(
      [],
      [
        { id: "old", status: "expired", expiredAt: new Date(NOW.getTime() - 24 * 3600_000 - 1000) },
        { id: "edge", status: "expired", expiredAt: new Date(NOW.getTime() - 24 * 3600_000) },
        { id: "fresh", status: "expired", expiredAt: minutesAgo(30) },
        { id: "none", status: "expired" },
      ],
    );
    expect(await cleanUpExpiredSessions("u1", store, () => NOW)).toBe(1);
    expect(store.deleted).toEqual(["old"]);
    expect(console.log).toHaveBeenCalledWith("Auto-deleted 1 expired sessions");
  });

  it("a failure is only logged", async () => {
    const store = fakeStore(
      [],
      [{ id: "old", status: "expired", expiredAt: minutesAgo(3000) }],
      "old",
    );
    expect(await cleanUpExpiredSessions("u1", store, () => NOW)).toBe(0);
    expect(console.error).toHaveBeenCalledWith("Error during auto-cleanup:", expect.any(Error));
  });
});
