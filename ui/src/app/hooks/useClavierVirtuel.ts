// Clavier à l'écran : classe « korvan-kb-open » sur la racine tant qu'on le devine ouvert.
import { useEffect } from 'react';
import { clavierOuvert } from '@/shared/affichage/clavier-virtuel';

export const CLASSE_CLAVIER = 'korvan-kb-open';

function evaluer() {
  const actif = document.activeElement;
  const focus =
    actif instanceof HTMLElement && actif !== document.body
      ? { balise: actif.tagName, type: (actif as HTMLInputElement).type ?? '' }
      : null;
  const ouvert = clavierOuvert({
    largeurFenetre: window.innerWidth || document.documentElement.clientWidth || 1024,
    hauteurInterieure: window.innerHeight,
    hauteurVisible: window.visualViewport?.height ?? null,
    focus,
  });
  document.documentElement.classList.toggle(CLASSE_CLAVIER, ouvert);
}

export function useClavierVirtuel(): void {
  useEffect(() => {
    let minuterie: ReturnType<typeof setTimeout> | undefined;
    // La perte du focus est jugée un peu plus tard : le focus peut passer à un autre champ.
    const apresPerte = () => {
      clearTimeout(minuterie);
      minuterie = setTimeout(evaluer, 40);
    };
    const vue = window.visualViewport;
    evaluer();
    window.addEventListener('resize', evaluer);
    vue?.addEventListener('resize', evaluer);
    document.addEventListener('focusin', evaluer);
    document.addEventListener('focusout', apresPerte);
    return () => {
      clearTimeout(minuterie);
      window.removeEventListener('resize', evaluer);
      vue?.removeEventListener('resize', evaluer);
      document.removeEventListener('focusin', evaluer);
      document.removeEventListener('focusout', apresPerte);
      document.documentElement.classList.remove(CLASSE_CLAVIER);
    };
  }, []);
}
