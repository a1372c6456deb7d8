/**
 * Per-account sliding-window limit, kept in the function instance's memory: it stops one account
 * from flooding inboxes through a warm instance; it is not a global quota.
 */
export class SendLimiter {
  private readonly sent = new Map<string, number[]>();

  constructor(
    private readonly limit: number,
    private readonly windowMs: number,
    private readonly now: () => number = Date.now,
  ) {}

  /** Records a send for the account and tells whether it was within the limit. */
  tryTake(account: string): boolean {
    if (this.limit <= 0) return true;
    const t = this.now();
    const recent = (this.sent.get(account) ?? []).filter((at) => t - at < this.windowMs);
    if (recent.length >= this.limit) {
      this.sent.set(account, recent);
      return false;
    }
    recent.push(t);
    this.sent.set(account, recent);
    return true;
  }
}
