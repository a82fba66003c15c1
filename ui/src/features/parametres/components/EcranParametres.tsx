// Écran des paramètres (poste seulement, rôle qui gère les paramètres) : carte du dernier
// message, puis les quatre sections ; sur téléphone, quatre ancres y mènent.
import type { MouseEvent } from 'react';
import type { ReglagesFormulaire } from '@/shared/affichage/reglages-formulaire';
import type { Structure } from '@/shared/comptes/compte';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { stockageLocal, type Stockage } from '@/shared/stockage/stockage';
import type { DemandeSauvegarde } from '@/features/parametres/components/DialogueSauvegarde';
import { SectionAffichage } from '@/features/parametres/components/SectionAffichage';
import { SectionIdentite } from '@/features/parametres/components/SectionIdentite';
import { SectionOrientation } from '@/features/parametres/components/SectionOrientation';
import { SectionVisuels } from '@/features/parametres/components/SectionVisuels';
import { useListePays } from '@/features/parametres/hooks/useListePays';
import '@/features/parametres/components/parametres.css';

export interface ProprietesEcranParametres {
  source: SourceDonnees;
  structure: Structure;
  definirStructure(structure: Structure): void;
  enregistrerStructure(structure: Structure, confirmation: string): Promise<boolean>;
  telephone: boolean;
  reglagesFormulaire: ReglagesFormulaire;
  definirReglagesFormulaire(reglages: ReglagesFormulaire): void;
  message: string;
  messageErreur: boolean;
  definirMessage(message: string, erreur?: boolean): void;
  rafraichirCompteurs(): Promise<void>;
  ouvrirSauvegarde(demande: DemandeSauvegarde): void;
  preferences?: Stockage | undefined;
}

const ANCRES = [
  { cible: 'param-identite', libelle: 'Identité' },
  { cible: 'param-visuels', libelle: 'Visuels A4' },
  { cible: 'param-orientation', libelle: 'Orientation' },
  { cible: 'param-affichage', libelle: 'Affichage' },
] as const;

// Défilement sans toucher à l'adresse (le fragment sert à passer le jeton du mode --serve).
function allerA(e: MouseEvent<HTMLAnchorElement>, cible: string) {
  e.preventDefault();
  document.getElementById(cible)?.scrollIntoView({ behavior: 'smooth', block: 'start' });
}

export function EcranParametres(p: ProprietesEcranParametres) {
  const preferences = p.preferences ?? stockageLocal;
  const pays = useListePays(p.source);
  return (
    <div className="ecran-parametres" data-testid="ecran-parametres">
      {p.telephone && (
        <nav className="ancres-parametres" aria-label="Sections des paramètres" data-testid="ancres-parametres">
          {ANCRES.map((a) => (
            <a key={a.cible} href={`#${a.cible}`} onClick={(e) => allerA(e, a.cible)}>
              {a.libelle}
            </a>
          ))}
        </nav>
      )}
      {p.message && (
        <div
          className={p.messageErreur ? 'carte-message-parametres message-erreur' : 'carte-message-parametres message-succes'}
          data-testid="message-parametres"
          role={p.messageErreur ? 'alert' : 'status'}
        >
          <span data-testid="texte-message-parametres">{p.message}</span>
          <button type="button" className="bouton bouton--petit bouton--secondaire" onClick={() => p.definirMessage('')}>
            Fermer
          </button>
        </div>
      )}
      <SectionIdentite structure={p.structure} pays={pays} definirStructure={p.definirStructure} enregistrerStructure={p.enregistrerStructure} />
      <SectionVisuels structure={p.structure} enregistrerStructure={p.enregistrerStructure} signalerErreur={(m) => p.definirMessage(m, true)} />
      <SectionOrientation preferences={preferences} definirMessage={(m) => p.definirMessage(m)} />
      <SectionAffichage
        telephone={p.telephone}
        reglages={p.reglagesFormulaire}
        definirReglages={p.definirReglagesFormulaire}
        source={p.source}
        rafraichirCompteurs={p.rafraichirCompteurs}
        definirMessage={p.definirMessage}
        ouvrirExport={() => p.ouvrirSauvegarde({ mode: 'export' })}
        ouvrirImport={(fichierTexte) => p.ouvrirSauvegarde({ mode: 'import', fichierTexte })}
      />
    </div>
  );
}
