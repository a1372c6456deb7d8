// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { injectedFault } from "./testFaults";

afterEach(() => {
  delete window.__QUOREL_TEST_FAULTS__;
});

describe("the test fault seam", () => {
  it("fails or hangs a command only in the local build, and only while set", async () => {
    window.__QUOREL_TEST_FAULTS__ = { list_processes: "fail" };
    await expect(injectedFault("list_processes", true)).rejects.toThrow("test fault");
    await expect(injectedFault("list_processes", false)).resolves.toBeUndefined();
    await expect(injectedFault("update_candidate_processes", true)).resolves.toBeUndefined();
    window.__QUOREL_TEST_FAULTS__ = { list_processes: "hang" };
    const settled = await Promise.race([
      injectedFault("list_processes", true).then(() => "settled"),
      new Promise((resolve) => setTimeout(() => resolve("pending"), 50)),
    ]);
    expect(settled).toBe("pending");
    window.__QUOREL_TEST_FAULTS__ = {};
    await expect(injectedFault("list_processes", true)).resolves.toBeUndefined();
  });
});
