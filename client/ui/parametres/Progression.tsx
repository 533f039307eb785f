// Progress line of long work (backup, restore, package import): shown only once the work has
// lasted half a second, so quick operations do not flash it.
import { useEffect, useState } from 'preact/hooks';

export const DELAI_PROGRESSION_MS = 500;

export function Progression({ actif, etape }: { actif: boolean; etape: string }) {
  const [visible, setVisible] = useState(false);
  useEffect(() => {
    if (!actif) {
      setVisible(false);
      return;
    }
    const minuterie = window.setTimeout(() => setVisible(true), DELAI_PROGRESSION_MS);
    return () => window.clearTimeout(minuterie);
  }, [actif]);
  if (!actif || !visible) return null;
  return (
    <div class="korval-progression" role="status" aria-live="polite">
      <div class="korval-progression-barre" role="progressbar" aria-label={etape || 'Traitement en cours'} />
      <span>{etape || 'Traitement en cours…'}</span>
    </div>
  );
}
