// Écran Équipe côté Propriétaire : formulaire du collaborateur, invitation courante, vérification
// d'un code à la main et comptes de l'appareil. La coquille ne l'ouvre qu'au poste, pour un compte
// qui a le droit de gérer l'équipe ; le cœur vérifie ce droit à chaque commande.
import { useEnVue } from '@/shared/affichage/useEnVue';
import { useEffect, useMemo, useRef, useState } from 'react';
import { BlocInvitation } from '@/features/equipe/components/BlocInvitation';
import { FormulaireCollaborateur } from '@/features/equipe/components/FormulaireCollaborateur';
import { ReseauLocal } from '@/features/equipe/components/ReseauLocal';
import { etatServeurPage, useEtatServeur, type EtatServeurPartage } from '@/features/equipe/domain/etat-serveur-partage';
import { TableComptes } from '@/features/equipe/components/TableComptes';
import { VerificationCode } from '@/features/equipe/components/VerificationCode';
import { DEPENDANCES_PAGE, type DependancesEquipe } from '@/features/equipe/domain/dependances';
import { messageInvitation, NOM_WIFI_DEFAUT } from '@/features/equipe/domain/message-invitation';
import { useEquipe } from '@/features/equipe/domain/useEquipe';
import type { Compte, Structure } from '@/shared/comptes/compte';
import { trouverPays } from '@/shared/comptes/pays';
import { ouvrirWhatsApp } from '@/shared/documents/whatsapp';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import type { ConflitSync } from '@/shared/donnees/synchronisation';
import { usePaquetSync, type AnnonceSync } from '@/features/synchronisation/hooks/usePaquetSync';
import { Icone } from '@/shared/icone/Icone';
import { NOM_PRODUIT } from '@/shared/produit';
import '@/features/equipe/components/equipe.css';

export interface ProprietesEcranEquipe {
  source: SourceDonnees;
  compte: Compte;
  structure: Pick<Structure, 'paysCode'>;
  dependances?: DependancesEquipe;
  // Après un import de paquet : tables à relire, compteurs, conflits reçus en attente.
  surPaquetImporte?: (conflits: ConflitSync[]) => void;
  // Message venu d'ailleurs (la boîte des conflits) pour la ligne de message de l'écran ; un
  // nouvel objet à chaque annonce, même de texte identique.
  messageExterne?: AnnonceSync | null;
  // État du serveur du réseau local tenu par la coquille (les essais en donnent un autre).
  etatServeur?: EtatServeurPartage;
  // Conflits de paquet reportés : ils attendent ici qu'on rouvre leur boîte.
  conflitsReportes?: number;
  rouvrirConflits?: (() => void) | undefined;
}

export function EcranEquipe({
  source,
  compte,
  structure,
  dependances = DEPENDANCES_PAGE,
  surPaquetImporte = () => {},
  messageExterne = null,
  etatServeur = etatServeurPage,
  conflitsReportes = 0,
  rouvrirConflits,
}: ProprietesEcranEquipe) {
  const equipe = useEquipe(source, dependances);
  const { definirMessage, chargerComptes } = equipe;
  // Des écritures du réseau sont arrivées (premier accès d'un collaborateur, par exemple) : les
  // comptes sont relus.
  const { changements } = useEtatServeur(etatServeur);
  const changementsVus = useRef(changements);
  useEffect(() => {
    if (changements === changementsVus.current) return;
    changementsVus.current = changements;
    void chargerComptes();
  }, [changements, chargerComptes]);
  const paquet = usePaquetSync(source, definirMessage, surPaquetImporte);
  // Repris pendant le rendu (et non dans un effet) : la boîte se ferme dans le même rendu que
  // le message s'affiche.
  const [externeVu, setExterneVu] = useState(messageExterne);
  if (messageExterne !== externeVu) {
    setExterneVu(messageExterne);
    if (messageExterne) definirMessage(messageExterne);
  }
  const [nomWifi, setNomWifi] = useState(NOM_WIFI_DEFAUT);
  const { invitation } = equipe;
  const texteInvitation = useMemo(
    () => (invitation ? messageInvitation(NOM_PRODUIT, invitation, nomWifi, compte.nom_complet, dependances.horloge) : ''),
    [invitation, nomWifi, compte.nom_complet, dependances.horloge],
  );

  // Le message est en haut de l'écran : il vient sous les yeux après chaque action.
  const ligneMessage = useEnVue<HTMLParagraphElement>(equipe.message);

  return (
    <section className="ecran-equipe" data-testid="ecran-equipe">
      {equipe.message && (
        <p
          ref={ligneMessage}
          className={`en-vue ${equipe.message.erreur ? 'message-erreur' : 'message-succes'}`}
          data-testid="message-equipe"
          role={equipe.message.erreur ? 'alert' : 'status'}
        >
          {equipe.message.texte}
        </p>
      )}
      <ReseauLocal source={source} definirMessage={definirMessage} surDemarrage={equipe.reecrireLien} partage={etatServeur} />
      <FormulaireCollaborateur
        indicatif={trouverPays(structure.paysCode).indicatif}
        nomWifi={nomWifi}
        definirNomWifi={setNomWifi}
        occupe={equipe.occupe}
        creer={equipe.creer}
      />
      {invitation && (
        <BlocInvitation
          source={source}
          invitation={invitation}
          message={texteInvitation}
          copier={equipe.copier}
          envoyerWhatsApp={() => ouvrirWhatsApp(dependances.ouvrirLien, texteInvitation, invitation.telephone_whatsapp).then(() => undefined)}
        />
      )}
      <VerificationCode occupe={equipe.occupe} valider={equipe.validerCode} />
      <section className="section-equipe" aria-labelledby="titre-comptes">
        <h2 id="titre-comptes">Comptes de cet appareil</h2>
        <TableComptes
          comptes={equipe.comptes}
          occupe={equipe.occupe}
          inviter={(c) => void equipe.inviter(c)}
          definirActif={(c, actif) => void equipe.definirActif(c, actif)}
        />
      </section>
      {conflitsReportes > 0 && rouvrirConflits && (
        <div className="conflits-en-attente" role="status" data-testid="conflits-en-attente">
          <span>
            {conflitsReportes > 1 ? `${conflitsReportes} conflits de synchronisation en attente.` : '1 conflit de synchronisation en attente.'}
          </span>
          <button type="button" className="bouton bouton--primaire" data-testid="btn-rouvrir-conflits" onClick={rouvrirConflits}>
            Résoudre les conflits
          </button>
        </div>
      )}
      <div className="actions-equipe actions-paquet-sync">
        <button
          type="button"
          className="bouton bouton--secondaire"
          data-testid="btn-exporter-paquet-sync"
          disabled={paquet.occupe}
          onClick={() => void paquet.exporter()}
        >
          <Icone nom="exporter" taille={16} />
          Exporter paquet sync (.json)
        </button>
        <label
          className={paquet.occupe ? 'bouton bouton--secondaire bouton--inactif' : 'bouton bouton--secondaire'}
          data-testid="label-importer-paquet-sync"
          htmlFor="input-importer-paquet-sync"
        >
          <Icone nom="importer" taille={16} />
          Importer paquet sync (.json)
        </label>
        <input
          id="input-importer-paquet-sync"
          data-testid="input-importer-paquet-sync"
          type="file"
          hidden
          accept="application/json,.json"
          disabled={paquet.occupe}
          onChange={(e) => void paquet.choisirFichier(e)}
        />
      </div>
    </section>
  );
}
