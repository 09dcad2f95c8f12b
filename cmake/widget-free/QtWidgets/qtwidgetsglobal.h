// Stands first on the include path of the widget-free targets, in place of
// the Qt Widgets header of the same name that every widget header includes.
#error "a widget header reached widget-free code (see frumento_widget_free in cmake/Frumento.cmake)"
