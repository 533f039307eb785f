// Progress of a CSV import: rows saved so far out of the file's rows, as a bar and a text
// that assistive technology reads politely.
export function ProgressionImport({ faits, total }: { faits: number; total: number }) {
  const part = total > 0 ? Math.min(1, faits / total) : 0;
  return (
    <div class="korval-progression-import" role="status" aria-live="polite">
      <progress max={total || 1} value={faits} aria-label="Progression de l'import CSV" />
      <span>
        Import CSV : {faits} / {total} ligne(s)… ({Math.round(part * 100)} %)
      </span>
    </div>
  );
}
