// Dialogue modal de l'écran de module (garde du formulaire, confirmation de suppression,
// actions d'une ligne) : voile, titre, contenu. Le premier bouton reçoit le focus à
// l'ouverture ; le retour de la coquille le ferme (l'écran s'en charge), Échap aussi (comme
// une pression sur le voile : on reste où l'on était, rien n'est fait).
import { useEffect, useId, useRef, type ReactNode } from 'react';

export interface ProprietesDialogue {
  titre: ReactNode;
  testId: string;
  // Nom accessible quand il diffère du titre.
  libelle?: string | undefined;
  className?: string | undefined;
  // Pression sur le voile.
  surFermer?: (() => void) | undefined;
  children: ReactNode;
}

export function Dialogue({ titre, testId, libelle, className, surFermer, children }: ProprietesDialogue) {
  const idTitre = useId();
  const boite = useRef<HTMLDivElement>(null);
  useEffect(() => {
    boite.current?.querySelector<HTMLElement>('button, [href], input, select, textarea')?.focus();
  }, []);
  return (
    <div
      className="voile-dialogue"
      onPointerDown={(e) => {
        if (e.target === e.currentTarget) surFermer?.();
      }}
    >
      <div
        ref={boite}
        className={`dialogue${className ? ` ${className}` : ''}`}
        role="dialog"
        aria-modal="true"
        data-testid={testId}
        onKeyDown={(e) => {
          if (e.key !== 'Escape' || !surFermer) return;
          e.stopPropagation();
          surFermer();
        }}
        {...(libelle !== undefined ? { 'aria-label': libelle } : { 'aria-labelledby': idTitre })}
      >
        <h2 className="dialogue__titre" id={idTitre}>
          {titre}
        </h2>
        {children}
      </div>
    </div>
  );
}
