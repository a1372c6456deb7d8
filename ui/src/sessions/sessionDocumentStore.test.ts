import { afterEach, describe, expect, it, vi } from "vitest";

vi.mock("../shared/cloud", () => ({ db: { name: "db" } }));
vi.mock("firebase/firestore", () => ({
  doc: vi.fn((_db: unknown, collection: string, id: string) => ({ path: `${collection}/${id}` })),
  getDoc: vi.fn(async () => ({ exists: () => true, data: () => ({ name: "S" }) })),
  onSnapshot: vi.fn(() => () => {}),
  serverTimestamp: vi.fn(() => ({ sentinel: true })),
  setDoc: vi.fn(async () => {}),
  updateDoc: vi.fn(async () => {}),
}));

import { doc, getDoc, onSnapshot, setDoc, updateDoc } from "firebase/firestore";
import {
  readSession,
  sessionDocumentPath,
  setWholeSession,
  updateSession,
  watchSession,
} from "./sessionDocumentStore";

afterEach(() => vi.clearAllMocks());

describe("session document access", () => {
  it("names documents of sessionJoins by the session ID", async () => {
    expect(sessionDocumentPath("AbC123")).toBe("sessionJoins/AbC123");
    expect(await readSession("AbC123")).toEqual({ name: "S" });
    await updateSession("AbC123", { status: "active" });
    await setWholeSession("AbC123", { status: "waiting" });
    expect(vi.mocked(doc).mock.calls.map((c) => c.slice(1))).toEqual([
      ["sessionJoins", "AbC123"],
      ["sessionJoins", "AbC123"],
      ["sessionJoins", "AbC123"],
    ]);
    expect(updateDoc).toHaveBeenCalledWith({ path: "sessionJoins/AbC123" }, { status: "active" });
    expect(setDoc).toHaveBeenCalledWith({ path: "sessionJoins/AbC123" }, { status: "waiting" });
  });

  it.each(["a/b/c", "x/y", "/", ""])(
    "an ID like %j names no session and reaches nothing below the collection",
    async (id) => {
      expect(await readSession(id)).toBeNull();
      await expect(updateSession(id, { status: "active" })).rejects.toThrow("Session not found");
      await expect(setWholeSession(id, {})).rejects.toThrow("Session not found");
      const seen: unknown[] = [];
      watchSession(
        id,
        (data) => seen.push(data),
        () => seen.push("error"),
      );
      await Promise.resolve();
      expect(seen).toEqual([null]);
      expect(doc).not.toHaveBeenCalled();
      expect(getDoc).not.toHaveBeenCalled();
      expect(onSnapshot).not.toHaveBeenCalled();
    },
  );

  it("a missing-ID listener stopped at once reports nothing", async () => {
    const seen: unknown[] = [];
    watchSession(
      "a/b",
      (data) => seen.push(data),
      () => {},
    )();
    await Promise.resolve();
    expect(seen).toEqual([]);
  });
});
