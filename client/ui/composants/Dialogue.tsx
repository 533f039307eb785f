// The application's own modal window: named for assistive technology, focus kept inside
// while it is open, Escape closes it, focus returns where it was. Never the system's boxes.
import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

const FOCALISABLES =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export interface ProprietesDialogue {
  /** Accessible name of the window. */
  nom: string;
  titre?: string;
  onFermer: () => void;
  children: ComponentChildren;
  classe?: string;
  /** A form in a window: the first field takes the focus rather than the first button. */
  focusChamp?: boolean;
}

const CHAMPS = 'input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled])';

export function Dialogue({ nom, titre, onFermer, children, classe, focusChamp }: ProprietesDialogue) {
  const boite = useRef<HTMLDivElement>(null);
  const fermer = useRef(onFermer);
  fermer.current = onFermer;

  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    const premier =
      (focusChamp ? boite.current?.querySelector<HTMLElement>(CHAMPS) : null) ??
      boite.current?.querySelector<HTMLElement>(FOCALISABLES);
    (premier ?? boite.current)?.focus();
    return () => precedent?.focus?.();
    // Only at opening: the window keeps whatever the user focuses next.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const auClavier = (e: KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      fermer.current();
      return;
    }
    if (e.key !== 'Tab' || !boite.current) return;
    const elements = Array.from(boite.current.querySelectorAll<HTMLElement>(FOCALISABLES));
    const premier = elements[0];
    const dernier = elements.at(-1);
    if (!premier || !dernier) return;
    if (e.shiftKey && document.activeElement === premier) {
      e.preventDefault();
      dernier.focus();
    } else if (!e.shiftKey && document.activeElement === dernier) {
      e.preventDefault();
      premier.focus();
    }
  };

  return (
    <div class="korval-fond-modal">
      <div
        ref={boite}
        class={`korval-modal korval-carte ${classe ?? ''}`}
        role="dialog"
        aria-modal="true"
        aria-label={nom}
        tabIndex={-1}
        onKeyDown={auClavier}
      >
        {titre && <h2 class="korval-modal-titre">{titre}</h2>}
        {children}
      </div>
    </div>
  );
}
