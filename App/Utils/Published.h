#pragma once

// How a published field of one of the application's observable objects
// changes: the new value is stored and announced with the field's signal, then
// with the object's changed(); the value the field holds already changes
// nothing and announces nothing.

#include <QObject>

#include <utility>

namespace QEL {

template <class Object, class Field, class Value, class... Arguments>
void publish(Object& object, Field& field, Value&& value, void (Object::*signal)(Arguments...))
{
    if (field == value)
        return;
    field = std::forward<Value>(value);
    emit(object.*signal)(field);
    emit object.changed();
}

} // namespace QEL
