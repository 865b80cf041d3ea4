#pragma once
// Showing or hiding an object that may not exist, as widgets do for their
// optional parts.

class CEngineObject;

// Shows or hides the object through its own Show or Hide (its linked children
// follow) and redraws its place; nothing for no object.
void ShowOrHide(CEngineObject* object, bool show);
