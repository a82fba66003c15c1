// Injection de fautes dans les écritures de fichiers du programme, pour les essais : la même
// idée que la couche de fichiers SQLite des essais, appliquée aux fichiers que le programme
// écrit lui-même (copies de sécurité, fichier de clé). Sans injecteur posé, rien ne change.
// Poser ou retirer l'injecteur n'est pas sûr pendant une écriture en cours : les essais le
// posent avant l'opération. L'appel de l'injecteur, lui, est sûr entre fils.
#pragma once

#include <functional>

namespace korvan {

enum class OperationFichier { Creation, Ecriture, Synchronisation, Renommage };

// Code errno à simuler pour cette opération, ou 0 pour la laisser se faire.
using InjecteurFichiers = std::function<int(OperationFichier)>;

void poserInjecteurFichiers(InjecteurFichiers injecteur);  // vide : retire l'injecteur
int fauteInjectee(OperationFichier operation);             // 0 sans injecteur

}  // namespace korvan
