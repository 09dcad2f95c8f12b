// Order entry: the order window and its dialogs.
