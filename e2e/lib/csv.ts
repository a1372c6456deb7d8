// A strict reader of RFC 4180 CSV, so a suite can tell a file that parses from one that does not:
// records end in CRLF, fields with a comma, a quote or a line break are quoted, quotes inside are
// doubled. Anything else (a stray quote, an unclosed field, rows of unequal width) throws.

export function parseCsv(text: string): string[][] {
  const records: string[][] = [];
  let record: string[] = [];
  let field = "";
  let i = 0;
  const fail = (why: string): never => {
    const line = text.slice(0, i).split("\r\n").length;
    throw new Error(`CSV does not parse at record ${line}: ${why}`);
  };
  while (i < text.length) {
    if (field === "" && text[i] === '"') {
      // A quoted field: up to the closing quote, "" standing for one quote.
      i++;
      for (;;) {
        if (i >= text.length) fail("a quoted field is never closed");
        if (text[i] === '"') {
          if (text[i + 1] === '"') {
            field += '"';
            i += 2;
            continue;
          }
          i++;
          break;
        }
        field += text[i++];
      }
      if (i < text.length && text[i] !== "," && !text.startsWith("\r\n", i)) {
        fail("text after a closing quote");
      }
      continue;
    }
    if (text[i] === ",") {
      record.push(field);
      field = "";
      i++;
    } else if (text.startsWith("\r\n", i)) {
      record.push(field);
      records.push(record);
      record = [];
      field = "";
      i += 2;
    } else if (text[i] === '"' || text[i] === "\r" || text[i] === "\n") {
      fail(`a bare ${JSON.stringify(text[i])} in an unquoted field`);
    } else {
      field += text[i++];
    }
  }
  if (field !== "" || record.length > 0) fail("the last record does not end in CRLF");
  const width = records[0]?.length ?? 0;
  records.forEach((r, n) => {
    if (r.length !== width)
      throw new Error(`CSV record ${n + 1} has ${r.length} fields, not ${width}`);
  });
  return records;
}
