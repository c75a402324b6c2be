#include "environment/text_space.h"

#include "environment/errors.h"

namespace vornak {

void TextSpace::fail() {
  raise_error(14);
}

TextSpace& text_space() {
  static TextSpace space;
  return space;
}

}  // namespace vornak
