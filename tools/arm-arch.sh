# What each ARM architecture of the handhelds stands for, shared by the
# sysroot and packaging scripts (sourced, not run):
#   arm_arch armel|armhf   sets triplet, flavour and loader; fails otherwise
arm_arch() {
  case "$1" in
    armel) triplet=arm-linux-gnueabi flavour=caanoo loader=ld-linux.so.3 ;;
    armhf) triplet=arm-linux-gnueabihf flavour=pandora loader=ld-linux-armhf.so.3 ;;
    *) return 1 ;;
  esac
}
