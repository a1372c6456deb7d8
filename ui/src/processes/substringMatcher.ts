/**
 * Finds which of many fixed patterns a text contains, in one pass over the text (an Aho–Corasick
 * automaton over UTF-16 code units, so it agrees with `String.prototype.includes`). Counting
 * processes per application by substring would otherwise compare every name with every
 * application, which grows with the square of the list.
 */
export class SubstringMatcher {
  private readonly next: Map<number, number>[] = [new Map()];
  private readonly fail: number[] = [0];
  /** Patterns that end exactly at a node. */
  private readonly ending: number[][] = [[]];
  /** The nearest node on a node's failure chain where a pattern ends (-1: none). */
  private readonly endingLink: number[] = [-1];

  /** Empty patterns are left out: they would match every text. */
  constructor(patterns: readonly string[]) {
    patterns.forEach((pattern, index) => {
      if (pattern === "") return;
      let node = 0;
      for (let i = 0; i < pattern.length; i++) {
        const code = pattern.charCodeAt(i);
        let child = this.next[node].get(code);
        if (child === undefined) {
          child = this.next.length;
          this.next.push(new Map());
          this.fail.push(0);
          this.ending.push([]);
          this.endingLink.push(-1);
          this.next[node].set(code, child);
        }
        node = child;
      }
      this.ending[node].push(index);
    });
    const queue = [...this.next[0].values()];
    for (let head = 0; head < queue.length; head++) {
      const node = queue[head];
      for (const [code, child] of this.next[node]) {
        let back = this.fail[node];
        while (back !== 0 && !this.next[back].has(code)) back = this.fail[back];
        const target = this.next[back].get(code) ?? 0;
        this.fail[child] = target;
        this.endingLink[child] = this.ending[target].length > 0 ? target : this.endingLink[target];
        queue.push(child);
      }
    }
  }

  /** Calls `found` with the index of each pattern the text contains, once per occurrence. */
  forEachOccurrence(text: string, found: (pattern: number) => void): void {
    let node = 0;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      let child = this.next[node].get(code);
      while (child === undefined && node !== 0) {
        node = this.fail[node];
        child = this.next[node].get(code);
      }
      node = child ?? 0;
      for (
        let at = this.ending[node].length > 0 ? node : this.endingLink[node];
        at !== -1;
        at = this.endingLink[at]
      ) {
        for (const pattern of this.ending[at]) found(pattern);
      }
    }
  }
}
