// The method submenus through which the text ciphers are reached.
#ifndef VELMORA_MENU_H_
#define VELMORA_MENU_H_

namespace velmora {

// Text encryption menu: Caesar or saw-tooth, one answer, then returns.
void SousMenuTextC();

// Text decryption menu: Caesar; the saw-tooth entry has no decryption yet.
void SousMenuTextD();

}  // namespace velmora

#endif  // VELMORA_MENU_H_
