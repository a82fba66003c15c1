// Écran des paramètres (poste seulement, rôle qui gère les paramètres) : carte du dernier
// message, puis les sections (les copies de sécurité en dernier) ; sur téléphone, quatre
// ancres mènent aux quatre premières.
import { useEffect, useRef, type MouseEvent } from 'react';
import type { ReglagesFormulaire } from '@/shared/affichage/reglages-formulaire';
import type { Compte, Structure } from '@/shared/comptes/compte';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { stockageLocal, type Stockage } from '@/shared/stockage/stockage';
import { useEnVue } from '@/shared/affichage/useEnVue';
import type { DemandeSauvegarde } from '@/features/parametres/components/DialogueSauvegarde';
import { SectionAffichage } from '@/features/parametres/components/SectionAffichage';
import { SectionCompte } from '@/features/parametres/components/SectionCompte';
import { SectionIdentite } from '@/features/parametres/components/SectionIdentite';
import { SectionOrientation } from '@/features/parametres/components/SectionOrientation';
import { SectionVisuels } from '@/features/parametres/components/SectionVisuels';
import { SectionCopies } from '@/features/copies/components/SectionCopies';
import { useListePays } from '@/features/parametres/hooks/useListePays';
import '@/features/parametres/components/parametres.css';

export interface ProprietesEcranParametres {
  source: SourceDonnees;
  structure: Structure;
  definirStructure(structure: Structure): void;
  enregistrerStructure(structure: Structure, confirmation: string): Promise<boolean>;
  compte: Compte;
  changerNomComplet(nom: string): Promise<boolean>;
  telephone: boolean;
  reglagesFormulaire: ReglagesFormulaire;
  definirReglagesFormulaire(reglages: ReglagesFormulaire): void;
  message: string;
  messageErreur: boolean;
  definirMessage(message: string, erreur?: boolean): void;
  rafraichirCompteurs(): Promise<void>;
  ouvrirSauvegarde(demande: DemandeSauvegarde): void;
  preferences?: Stockage | undefined;
  // Identité modifiée et non enregistrée : la coquille demande avant de quitter l'écran.
  signalerFormulaireModifie?: ((modifie: boolean) => void) | undefined;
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
  // Le message est en haut d'une longue page : il vient sous les yeux après chaque action.
  const carteMessage = useEnVue<HTMLDivElement>(p.message);

  // Identité ou nom tapés mais pas enregistrés : quitter l'écran demande d'abord (la garde de
  // la coquille) ; « Quitter sans enregistrer » remet la dernière identité enregistrée (le nom
  // tapé part avec le champ).
  const enregistree = useRef(p.structure);
  const modifiee = useRef({ identite: false, nom: false });
  const rappels = useRef({ signaler: p.signalerFormulaireModifie, definir: p.definirStructure });
  rappels.current = { signaler: p.signalerFormulaireModifie, definir: p.definirStructure };
  const noter = (quoi: 'identite' | 'nom', modifie: boolean) => {
    modifiee.current = { ...modifiee.current, [quoi]: modifie };
    rappels.current.signaler?.(modifiee.current.identite || modifiee.current.nom);
  };
  const marquer = (modifie: boolean) => noter('identite', modifie);
  useEffect(
    () => () => {
      const { identite, nom } = modifiee.current;
      if (identite) rappels.current.definir(enregistree.current);
      if (identite || nom) rappels.current.signaler?.(false);
    },
    [],
  );
  const definirIdentite = (s: Structure) => {
    p.definirStructure(s);
    marquer(true);
  };
  const enregistrer = async (s: Structure, confirmation: string) => {
    const ok = await p.enregistrerStructure(s, confirmation);
    if (ok) {
      enregistree.current = s;
      marquer(false);
    }
    return ok;
  };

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
          ref={carteMessage}
          className={`en-vue carte-message-parametres ${p.messageErreur ? 'message-erreur' : 'message-succes'}`}
          data-testid="message-parametres"
          role={p.messageErreur ? 'alert' : 'status'}
        >
          <span data-testid="texte-message-parametres">{p.message}</span>
          <button type="button" className="bouton bouton--petit bouton--secondaire" onClick={() => p.definirMessage('')}>
            Fermer
          </button>
        </div>
      )}
      <SectionCompte compte={p.compte} changerNomComplet={p.changerNomComplet} signalerModifie={(m) => noter('nom', m)} />
      <SectionIdentite
        structure={p.structure}
        pays={pays}
        definirStructure={definirIdentite}
        enregistrerStructure={enregistrer}
        signalerErreur={(m) => p.definirMessage(m, true)}
      />
      <SectionVisuels structure={p.structure} enregistrerStructure={enregistrer} signalerErreur={(m) => p.definirMessage(m, true)} />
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
      <SectionCopies source={p.source} />
    </div>
  );
}
