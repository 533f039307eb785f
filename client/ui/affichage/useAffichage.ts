// Follows the display class (phone / tablet / computer) and the phone's on-screen keyboard,
// keeps the root classes "korval-apk-phone" and "korval-kb-open" in step, and reloads the
// form preferences when the phone class changes.
import { useEffect, useRef, useState } from 'preact/hooks';
import { clavierOuvert, estAffichageTelephone, LARGEUR_ORDINATEUR, mesurerFenetre } from './classes';
import { appliquerAffichageFormulaire, lireAffichageFormulaire } from './preferences';

export type ClasseAffichage = 'telephone' | 'tablette' | 'ordinateur';

export interface Affichage {
  classe: ClasseAffichage;
  telephone: boolean;
  clavier: boolean;
  largeur: number;
}

function mesurer(): Affichage {
  const fenetre = mesurerFenetre();
  const telephone = estAffichageTelephone(fenetre);
  const actif = document.activeElement as HTMLElement | null;
  const focus =
    actif && actif !== document.body ? { balise: actif.tagName, type: (actif as HTMLInputElement).type } : null;
  const clavier = clavierOuvert({
    largeur: fenetre.largeur,
    hauteurVisible: window.visualViewport?.height ?? fenetre.hauteur,
    hauteurFenetre: fenetre.hauteur,
    focus,
  });
  const classe: ClasseAffichage = telephone
    ? 'telephone'
    : fenetre.largeur >= LARGEUR_ORDINATEUR
      ? 'ordinateur'
      : 'tablette';
  return { classe, telephone, clavier, largeur: fenetre.largeur };
}

export function appliquerClassesRacine(a: Pick<Affichage, 'telephone' | 'clavier'>): void {
  const racine = document.documentElement.classList;
  racine.toggle('korval-apk-phone', a.telephone);
  racine.toggle('korval-kb-open', a.clavier);
}

export function useAffichage(idCompte: string | undefined): Affichage {
  const [affichage, setAffichage] = useState<Affichage>(mesurer);
  const compte = useRef(idCompte);
  compte.current = idCompte;
  const telephone = useRef(affichage.telephone);

  useEffect(() => {
    let attente = 0;
    const evaluer = () => {
      const a = mesurer();
      appliquerClassesRacine(a);
      if (a.telephone !== telephone.current) {
        telephone.current = a.telephone;
        appliquerAffichageFormulaire(lireAffichageFormulaire(compte.current, a.telephone), compte.current, a.telephone);
      }
      setAffichage((avant) =>
        avant.classe === a.classe && avant.clavier === a.clavier && avant.largeur === a.largeur ? avant : a,
      );
    };
    const apresSortie = () => {
      window.clearTimeout(attente);
      attente = window.setTimeout(evaluer, 40);
    };
    evaluer();
    window.addEventListener('resize', evaluer);
    window.addEventListener('orientationchange', evaluer);
    window.visualViewport?.addEventListener('resize', evaluer);
    document.addEventListener('focusin', evaluer);
    document.addEventListener('focusout', apresSortie);
    return () => {
      window.clearTimeout(attente);
      window.removeEventListener('resize', evaluer);
      window.removeEventListener('orientationchange', evaluer);
      window.visualViewport?.removeEventListener('resize', evaluer);
      document.removeEventListener('focusin', evaluer);
      document.removeEventListener('focusout', apresSortie);
    };
  }, []);

  return affichage;
}
