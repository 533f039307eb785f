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
}

export function Dialogue({ nom, titre, onFermer, children, classe }: ProprietesDialogue) {
  const boite = useRef<HTMLDivElement>(null);
  const fermer = useRef(onFermer);
  fermer.current = onFermer;

  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    const premier = boite.current?.querySelector<HTMLElement>(FOCALISABLES);
    (premier ?? boite.current)?.focus();
    return () => precedent?.focus?.();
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
    if (!elements.length) return;
    const premier = elements[0]!;
    const dernier = elements[elements.length - 1]!;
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
