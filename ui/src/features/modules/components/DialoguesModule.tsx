// Les trois dialogues de l'écran de module : garde d'un formulaire modifié, confirmation d'une
// suppression, feuille des actions d'une ligne (téléphone). Un seul est ouvert à la fois.
import type { ConfigModule } from '@/shared/modules/types';
import type { DroitsRole } from '@/shared/comptes/droits';
import type { Fiche } from '@/shared/donnees/fiche';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { titreFiche } from '@/features/modules/domain/titre-fiche';
import { Dialogue } from '@/features/modules/components/Dialogue';

export type DialogueOuvert =
  | { type: 'garde' }
  | { type: 'suppression'; ids: readonly string[]; libelle: string }
  | { type: 'actions'; fiche: Fiche }
  | null;

export interface ProprietesDialoguesModule {
  dialogue: DialogueOuvert;
  module: ConfigModule;
  droits: DroitsRole;
  enregistrementEnCours: boolean;
  surFermer(): void;
  // Garde du formulaire.
  surAbandonner(): void;
  surEnregistrer(): void;
  // Suppression.
  surConfirmerSuppression(ids: readonly string[]): void;
  // Actions d'une ligne.
  surOuvrir(fiche: Fiche): void;
  surModifier(fiche: Fiche): void;
  surSupprimer(ids: readonly string[], libelle: string): void;
  // Aperçu et impression de la fiche de la ligne.
  surApercu(fiche: Fiche): void;
  surImprimer(fiche: Fiche): void;
}

export function DialoguesModule(p: ProprietesDialoguesModule) {
  const { dialogue, module, droits } = p;
  if (dialogue === null) return null;

  if (dialogue.type === 'garde') {
    return (
      <Dialogue titre="Modifications non enregistrées" testId="modal-protection-saisie" surFermer={p.surFermer}>
        <p>Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?</p>
        <div className="dialogue__actions">
          <button type="button" className="bouton bouton--secondaire" data-testid="btn-continuer-saisie" onClick={p.surFermer}>
            Continuer la saisie
          </button>
          <button type="button" className="bouton bouton--danger" data-testid="btn-abandonner-saisie" onClick={p.surAbandonner}>
            Abandonner
          </button>
          <button
            type="button"
            className="bouton bouton--primaire"
            data-testid="btn-enregistrer-quitter"
            disabled={p.enregistrementEnCours}
            onClick={p.surEnregistrer}
          >
            Enregistrer
          </button>
        </div>
      </Dialogue>
    );
  }

  if (dialogue.type === 'suppression') {
    return (
      <Dialogue titre="Confirmer la suppression" testId="modal-suppression" surFermer={p.surFermer}>
        <p>Voulez-vous supprimer définitivement {dialogue.libelle} ? Cette opération est enregistrée dans le journal d'audit SHA-256.</p>
        <div className="dialogue__actions">
          <button type="button" className="bouton bouton--secondaire" onClick={p.surFermer}>
            Annuler
          </button>
          <button
            type="button"
            className="bouton bouton--danger"
            data-testid="confirmer-suppression"
            onClick={() => p.surConfirmerSuppression(dialogue.ids)}
          >
            Confirmer la suppression
          </button>
        </div>
      </Dialogue>
    );
  }

  const { fiche } = dialogue;
  const titre = titreFiche(fiche);
  return (
    <Dialogue
      titre={titre}
      testId={`menu-actions-ligne-${module.id}`}
      libelle={`Actions — ${titre}`}
      className="dialogue--feuille"
      surFermer={p.surFermer}
    >
      <div className="feuille-actions__haut">
        <button type="button" className="bouton bouton--secondaire" data-testid="btn-retour-actions-ligne" onClick={p.surFermer}>
          Retour
        </button>
        <button type="button" className="bouton bouton--secondaire" data-testid="btn-fermer-actions-ligne" onClick={p.surFermer}>
          Fermer
        </button>
      </div>
      <div className="feuille-actions__liste">
        <button type="button" className="bouton bouton--action" data-testid={`action-ouvrir-${module.id}`} onClick={() => p.surOuvrir(fiche)}>
          Ouvrir la fiche détaillée
        </button>
        {droits.peutEcrire && (
          <button type="button" className="bouton bouton--action" data-testid={`modifier-ligne-${module.id}`} onClick={() => p.surModifier(fiche)}>
            Modifier l'enregistrement
          </button>
        )}
        <button type="button" className="bouton bouton--action" data-testid={`action-pdf-ligne-${module.id}`} onClick={() => p.surApercu(fiche)}>
          Consulter / PDF A4 interne
        </button>
        <button type="button" className="bouton bouton--action" data-testid={`action-imprimer-ligne-${module.id}`} onClick={() => p.surImprimer(fiche)}>
          Imprimer A4
        </button>
        {droits.peutSupprimer && (
          <button
            type="button"
            className="bouton bouton--action bouton--danger-texte"
            onClick={() => p.surSupprimer([texteStocke(fiche.id)], titre)}
          >
            Supprimer
          </button>
        )}
      </div>
    </Dialogue>
  );
}
