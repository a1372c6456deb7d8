// Copies text for the user. The asynchronous clipboard may be missing or refuse (no permission,
// page not focused); the old copy command on a selected, temporary field still works then.

export async function copyTextToClipboard(text: string): Promise<void> {
  try {
    if (!navigator.clipboard?.writeText) throw new Error("no asynchronous clipboard");
    await navigator.clipboard.writeText(text);
  } catch {
    copyWithSelection(text);
  }
}

function copyWithSelection(text: string): void {
  const field = document.createElement("textarea");
  field.value = text;
  field.setAttribute("readonly", "");
  // Off-screen through classes only: markup-level style attributes are refused by the page's policy.
  field.className = "fixed -left-[9999px] top-0 opacity-0";
  document.body.appendChild(field);
  try {
    field.focus();
    field.select();
    document.execCommand("copy");
  } finally {
    document.body.removeChild(field);
  }
}
