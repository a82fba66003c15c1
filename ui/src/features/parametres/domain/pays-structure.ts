// Choix d'un pays dans l'identité : code, devise affichée et mentions d'en-tête sur deux lignes
// (nom du pays, puis « Devise : <devise affichée> (<code ISO>) »), les mentions tapées avant
// étant remplacées.
import type { Structure } from '@/shared/comptes/compte';
import type { Pays } from '@/shared/comptes/pays';

export function mentionsDuPays(pays: Pays): string {
  return `${pays.nom}\nDevise : ${pays.deviseAffichee} (${pays.devise})`;
}

export function choisirPays(structure: Structure, pays: Pays): Structure {
  return { ...structure, paysCode: pays.code, devise: pays.deviseAffichee, mentionsDroite: mentionsDuPays(pays) };
}
