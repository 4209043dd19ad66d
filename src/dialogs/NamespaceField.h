// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QComboBox;
class TNotesStore;

// The namespace field of the New Note and Rename / Move dialogs: an editable
// combo box whose text is taken exactly as typed (no completion changes its
// letter case, nothing typed is added to the list).
void SetUpNamespaceField(QComboBox *field);

// Refills the field's drop-down list, "Default" first and then the store's
// namespaces, keeping the text the caller put into the field.
void FillNamespaceField(QComboBox *field, TNotesStore &store);
