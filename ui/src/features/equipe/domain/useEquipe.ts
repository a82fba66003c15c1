// État de l'écran Équipe : comptes, invitation courante (la dernière créée pendant la visite) et
// message. Les règles et les textes viennent du cœur ; l'écran n'invente aucun message d'échec.
import { useCallback, useEffect, useRef, useState } from 'react';
import { adresseBaseLiens } from '@/features/equipe/domain/adresse-base';
import { copierPuisAnnoncer } from '@/features/equipe/domain/copie';
import { lienSurServeur } from '@/features/equipe/domain/reseau-local';
import type { DependancesEquipe } from '@/features/equipe/domain/dependances';
import type { CompteEquipe, InvitationEquipe, ReponseEquipe, SaisieCollaborateur } from '@/shared/donnees/equipe';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import type { Resultat } from '@/shared/resultat';

export interface MessageEquipe {
  texte: string;
  erreur: boolean;
}

export function useEquipe(source: SourceDonnees, deps: DependancesEquipe) {
  const [comptes, setComptes] = useState<CompteEquipe[]>([]);
  const [invitation, setInvitation] = useState<InvitationEquipe | null>(null);
  const [message, setMessage] = useState<MessageEquipe | null>(null);
  const [occupe, setOccupe] = useState(false);
  // Lu aussitôt (l'état React ne l'est qu'au rendu suivant) : deux clics rapprochés, une demande.
  const enCours = useRef(false);

  const chargerComptes = useCallback(async () => {
    const r = await source.comptesEquipe();
    if (r.ok) setComptes(r.valeur);
    else setMessage({ texte: r.message, erreur: true });
  }, [source]);

  useEffect(() => {
    void chargerComptes();
  }, [chargerComptes]);

  async function baseAdresse(): Promise<string> {
    const etat = await source.etatServeurWifi();
    const origine = deps.originePage();
    const lu = etat.ok ? etat.valeur : null;
    // Fenêtre, serveur arrêté : l'adresse que le serveur annoncerait, lue sur les interfaces.
    const decouverte = lu?.actif || /^https?:/i.test(origine ?? '') ? null : await source.adresseReseauLocal();
    return adresseBaseLiens(lu, origine, decouverte?.ok ? decouverte.valeur : null);
  }

  // Une action à la fois : un double clic n'envoie pas deux demandes. `appliquer` change l'écran
  // dans le même rendu que le message : jamais « révoqué » affiché sur une ligne encore active.
  async function executer(
    action: () => Promise<Resultat<ReponseEquipe>>,
    appliquer: (r: ReponseEquipe) => void = () => {},
  ): Promise<ReponseEquipe | null> {
    if (enCours.current) return null;
    enCours.current = true;
    setOccupe(true);
    try {
      const r = await action();
      if (!r.ok) {
        setMessage({ texte: r.message, erreur: true });
        return null;
      }
      appliquer(r.valeur);
      setMessage({ texte: r.valeur.message, erreur: false });
      return r.valeur;
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
  }

  async function creer(saisie: SaisieCollaborateur): Promise<boolean> {
    const r = await executer(
      async () => source.creerCollaborateur(saisie, await baseAdresse()),
      (v) => {
        if (v.invitation) setInvitation(v.invitation);
        const cree = v.compte;
        if (cree) setComptes((cs) => [...cs.filter((c) => c.id !== cree.id), cree]);
      },
    );
    if (!r) return false;
    await chargerComptes();
    return true;
  }

  async function inviter(compte: CompteEquipe) {
    await executer(
      async () => source.inviterCollaborateur(compte.id, await baseAdresse()),
      (v) => v.invitation && setInvitation(v.invitation),
    );
  }

  // L'état voulu est l'inverse de celui de la ligne affichée ; le cœur ne bascule pas.
  async function definirActif(compte: CompteEquipe, actif: boolean) {
    const remplacer = (v: ReponseEquipe) => {
      const modifie = v.compte;
      if (modifie) setComptes((cs) => cs.map((c) => (c.id === modifie.id ? modifie : c)));
    };
    if (await executer(() => source.definirActifCollaborateur(compte.id, actif), remplacer)) await chargerComptes();
  }

  async function validerCode(code: string): Promise<boolean> {
    return (await executer(() => source.validerCodeInvitation(code))) !== null;
  }

  // Le message ne change qu'une fois la copie faite ; un échec n'est pas signalé.
  async function copier(texte: string, annonce: string) {
    const dit = await copierPuisAnnoncer(deps.ecrirePressePapiers, texte, annonce);
    if (dit !== null) setMessage({ texte: dit, erreur: false });
  }

  // Le serveur vient de démarrer : le lien affiché (et son code QR) prend son adresse ; la liste
  // stockée ne change pas.
  const reecrireLien = useCallback((urlBase: string) => {
    setInvitation((i) => (i ? { ...i, lien_local: lienSurServeur(urlBase, i.code) } : i));
  }, []);

  return {
    comptes,
    chargerComptes,
    invitation,
    reecrireLien,
    message,
    definirMessage: setMessage,
    occupe,
    creer,
    inviter,
    definirActif,
    validerCode,
    copier,
  };
}
