import { ProcessRow, type ProcessRowProps } from "./ProcessRow";

/** The fields of an application group a row shows. */
export interface ShownGroup {
  cleanName: string;
  pid: string;
  processCount: number;
}

/** A row for a group of processes of one application. */
export function GroupRow({
  group,
  ...rest
}: { group: ShownGroup } & Omit<ProcessRowProps, "title" | "pid" | "count">) {
  return (
    <ProcessRow title={group.cleanName} pid={group.pid} count={group.processCount} {...rest} />
  );
}
