#pragma once
// Dueños de los recursos de GLib y GIO que hoy se liberaban a mano.
#include <glib-object.h>

#include "base/manejadores.hpp"

namespace quelma {

template <class T>
using ObjetoG = Propio<T, g_object_unref>;
using ErrorG = Propio<GError, g_error_free>;
using CadenaG = Propio<gchar, g_free>;
using BytesG = Propio<GBytes, g_bytes_unref>;
using TablaG = Propio<GHashTable, g_hash_table_unref>;

}  // namespace quelma
