// The team state as a screen sees it: re-rendered on every change the coordination reports.
import { useEffect, useState } from 'preact/hooks';
import { abonnerEtatEquipe, lireEtatEquipe } from '../../team/etatEquipe';

export function useEtatEquipe() {
  const [, setTour] = useState(0);
  useEffect(() => abonnerEtatEquipe(() => setTour((n) => n + 1)), []);
  return lireEtatEquipe();
}
