// The three screens that draw process lists: the interview's live monitor, the video session
// monitor (a narrow side column beside the call) and the local system screen.
export type ProcessViewVariant = "live" | "video" | "local";

/** The sessions' row drawing (live and video) or the local screen's. */
export type RowVariant = "session" | "local";

export function rowVariantOf(variant: ProcessViewVariant): RowVariant {
  return variant === "local" ? "local" : "session";
}
